#pragma once
#include <string>

// Shows the answer to a command line where the platform shows such text, `text` being for standard
// output when `status` is 0 and for standard error otherwise; returns `status`, the exit status.
int ShowCommandLineAnswer(int status, const std::string& text);
