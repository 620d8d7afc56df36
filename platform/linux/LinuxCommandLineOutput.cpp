/*
 * Prints answers with status 0 to stdout, others to stderr.
 */
#include <cstdio>

#include "platform/CommandLineOutput.h"

int ShowCommandLineAnswer(int status, const std::string& text) {
  std::fputs(text.c_str(), status == 0 ? stdout : stderr);
  return status;
}
