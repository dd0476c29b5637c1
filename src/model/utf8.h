// The one UTF-8 encoder: file text, decoded model files and text contents all
// leave through it.
#pragma once

#include <string>

// Appends the Unicode scalar value cp (no surrogate, at most U+10FFFF) as one
// to four UTF-8 bytes; callers check or replace anything else first.
void AppendUtf8(std::string& out, char32_t cp);
