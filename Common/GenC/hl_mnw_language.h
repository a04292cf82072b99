// Language resources: the menus and UI texts of the chosen language, read once at start-up from
// the language's menu file and UI text file, with the Korean glyph conversion; and the filling of
// the number templates that some UI texts are.
#pragma once

#include <string>

#include "Common/GenC/capacities.h"

// UI texts by index; an index the file does not set holds an empty text (the alert and question
// boxes keep English texts of their own until a language file replaces them).
extern std::string text_strings[capacity::texts];

// The four lines of the start-up notice stand at this index and the three after it.
inline constexpr int TEXT_NOTICE_FIRST_LINE = 612;

// Language numbers (saved in the resolution preference file).
inline constexpr int LANGUAGE_ENGLISH = 0;
inline constexpr int LANGUAGE_KOREAN = 5;
inline constexpr int LANGUAGE_COUNT = 7;

// The language folder of a language ("english:" ... "portugese:"); empty for any other value.
std::string language_folder(int language);
// Resource paths of the two files of the current language.
std::string menu_file_path(const std::string& name);
std::string ui_text_file_path();

// Start-up: the Korean font (Korean only), the menu file, the UI text file, then logs the lowest
// free text index to "Error.out". Every failure is fatal.
void load_language_resources();
// Resets the menu boxes and reads the named menu file of the current language into the menu
// tables. A missing file, another version or a menu past index 1518 is fatal.
void read_menu_file(const std::string& name);
// Reads the UI text file of the current language into text_strings. A missing file, another
// version, an unreadable index (also a missing terminating negative index) or an index of 1200 or
// more is fatal.
void read_ui_text_file();
// The lowest index whose text is empty; 9999 when every one is set.
int lowest_free_text_index();
// Empties every text and puts back the built-in English texts of the alert and question boxes and
// of the start-up notice.
void reset_text_strings();

// In place: a Korean menu text written as blank-separated glyph numbers (at most three characters
// each) becomes two bytes per glyph, n / 127 + 1 and n % 127 + 1; negative numbers give nothing.
// Texts starting with '-' or '=' (separator rows) stay as they are.
void korean_to_glyph_codes(std::string& text);

// Number templates from a language file are data, never a printf format: these fill them with the
// program's own placeholder parser. A float template takes exactly one "%f", "%.Nf" (N 0..9),
// "%g" or "%e"; an int template exactly two "%d" or "%i"; "%%" is a percent sign in both. A template
// of any other shape is shown as it stands, followed by the numbers.
std::string fill_template_float(const std::string& templ, double value);
std::string fill_template_ints(const std::string& templ, int first, int second);
