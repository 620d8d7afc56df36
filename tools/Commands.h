#pragma once
#include <string>
#include <vector>

// The sub-commands of quenlow-render. Each takes the arguments after its own name and returns the
// exit status: 0 on success, 2 for bad input (after one line on stderr, with nothing written).
int SurveyCommand(const std::vector<std::string>& args);
int PaletteCommand(const std::vector<std::string>& args);
int GradientCommand(const std::vector<std::string>& args);
int GroupBoxCommand(const std::vector<std::string>& args);
int WindowCommand(const std::vector<std::string>& args);
int IconCommand(const std::vector<std::string>& args);
