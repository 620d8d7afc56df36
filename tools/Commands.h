#pragma once
#include <string>
#include <vector>

// The sub-commands of quenlow-render. Each takes the arguments after its own name and returns the
// exit status: 0 on success; 2 for bad input or output that cannot be written, after one line on
// stderr, with no picture written (survey's output stops at the last whole pass).
int SurveyCommand(const std::vector<std::string>& args);
int PaletteCommand(const std::vector<std::string>& args);
int GradientCommand(const std::vector<std::string>& args);
int GroupBoxCommand(const std::vector<std::string>& args);
int WindowCommand(const std::vector<std::string>& args);
int IconCommand(const std::vector<std::string>& args);
