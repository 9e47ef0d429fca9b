// Code page conversions at the boundaries of the program: files of the DOS
// edition hold code page 850 (OEM), memory holds Windows-1252 (ANSI), Qt
// and the command line speak UTF-8. Characters missing in the target page
// become "?"; ASCII passes unchanged in every direction.
#pragma once

#include <cstddef>
#include <string>

void oemToAnsiInPlace(char* text, std::size_t length);
void ansiToOemInPlace(char* text, std::size_t length);
std::string oemToAnsi(std::string text);
std::string ansiToOem(std::string text);
std::string ansiToUtf8(const std::string& text);
std::string utf8ToAnsi(const std::string& text);
