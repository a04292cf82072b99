// Language resources: the menu file and the UI text file of the chosen language, the Korean glyph
// conversion, and the number templates of the UI texts.
#include "Common/GenC/hl_mnw_language.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "Common/Files/io_utils.h"
#include "Common/GenC/hl_mnw.h"
#include "Common/GenC/hl_mnw_alert.h"
#include "Common/GenC/hl_mnw_menu.h"
#include "Common/GenH/hl_string.h"
#include "Common/Graph/hl_bitmap.h"
#include "Common/JoyNetSoundHard/hl_joy.h"

std::string text_strings[capacity::texts];

namespace {

// Alerts of this unit name the platform unit, as the rest of the menus and windows do.
constexpr const char* unit_name = "Common/GenC/hl_mnw";

constexpr std::array<const char*, LANGUAGE_COUNT> language_folders = {
    "english:", "french:", "german:", "italian:", "spanish:", "korean:", "portugese:"};

// An alert raised before the language files are read starts with English box texts; a language
// file replaces them, and one that lacks the start-up notice's lines still shows these.
void set_box_texts() {
    text_strings[600] = "Astrelle";
    text_strings[601] = "Astrelle";
    text_strings[602] = "OK";
    text_strings[606] = "Cancel";
    text_strings[607] = "Save";
    text_strings[608] = "Don't Save";
    text_strings[609] = "Cancel";
    text_strings[610] = "Save the changes to ";
    text_strings[611] = "before going on?";
    const int n = TEXT_NOTICE_FIRST_LINE;
    text_strings[n] =
        "Welcome to Astrelle, Version 1.40: spaceflight and ship battles, free software to use, share and change. "
        "Accept this notice with Return: your fighter waits at the start of the course.";
    text_strings[n + 1] =
        "To turn, press s to hold the ship steady, click the middle of the window and steer with the mouse like a "
        "stick: sideways rolls, up dives, down climbs. Click the middle again after any window or alert.";
    text_strings[n + 2] =
        "A warship starts far off and comes for you: find it on the radar below the display, turn its way, and "
        "Return targets what lies nearest your line of sight. Space fires; up and down arrows pick the weapon.";
    text_strings[n + 3] = "Move the mouse to the top of the window for the menus; Tab shows the flight keys.";
}

[[maybe_unused]] const bool box_texts_set = (set_box_texts(), true);

void fatal(const std::string& l1, const std::string& l2, const std::string& l3, const std::string& l4, int line) {
    MACIBM_alert(0, l1, l2, l3, l4, ALERT_FATAL, unit_name, line);
}

// A line of the current read stream, as the text readers take it (at most 498 characters).
std::string read_line() {
    line_buffer[0] = '\0';
    read_field(line_buffer.data(), capacity::text_buffer, 0);
    return std::string(line_buffer.data());
}

// Splits "number text": the number is what stands before the first blank (the whole line when it
// has none), the text what follows the blanks after it.
void split_number_line(const std::string& line, std::string& number, std::string& text) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) {
        number = line;
        text.clear();
        return;
    }
    number = line.substr(0, blank);
    const std::size_t start = line.find_first_not_of(' ', blank);
    text = start == std::string::npos ? std::string() : line.substr(start);
}

void reset_menu_boxes() {
    for (int m = 0; m < capacity::menus; ++m) {
        menu_parent[m] = -1;
        menu_title_rect[m] = no_menu_box;
    }
    menu_item_rect.fill(no_menu_box);
}

// Value of one glyph number as the conversion counts it: a digit its value, '+' 1,
// '-' -1, anything else 0, weighted by powers of ten from the right.
int glyph_number(std::string_view run) {
    int value = 0;
    for (char c : run) {
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c == '+') digit = 1;
        else if (c == '-') digit = -1;
        value = value * 10 + digit;
    }
    return value;
}

// One parsed conversion of a number template.
enum class conversion { none, floating, integer, bad };

// A template as literal runs and conversions (a bad conversion ends the list).
struct template_token {
    conversion kind;
    std::string literal;
    int precision;
    char letter;
};

std::vector<template_token> parse_template(const std::string& t) {
    std::vector<template_token> tokens;
    std::string literal;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%') {
            literal += t[i];
            continue;
        }
        if (i + 1 < t.size() && t[i + 1] == '%') {
            literal += '%';
            ++i;
            continue;
        }
        tokens.push_back({conversion::none, literal, 0, 0});
        literal.clear();
        std::size_t j = i + 1;
        int precision = -1;
        if (j < t.size() && t[j] == '.') {
            if (j + 1 < t.size() && t[j + 1] >= '0' && t[j + 1] <= '9') {
                precision = t[j + 1] - '0';
                j += 2;
            } else {
                tokens.push_back({conversion::bad, "", 0, 0});
                return tokens;
            }
        }
        const char letter = j < t.size() ? t[j] : '\0';
        if (letter == 'f' || ((letter == 'g' || letter == 'e') && precision < 0)) {
            tokens.push_back({conversion::floating, "", precision < 0 ? 6 : precision, letter});
        } else if ((letter == 'd' || letter == 'i') && precision < 0) {
            tokens.push_back({conversion::integer, "", 0, letter});
        } else {
            tokens.push_back({conversion::bad, "", 0, 0});
            return tokens;
        }
        i = j;
    }
    tokens.push_back({conversion::none, literal, 0, 0});
    return tokens;
}

std::string format_float(double value, int precision, char letter) {
    char buffer[64];
    if (letter == 'f') std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
    else if (letter == 'e') std::snprintf(buffer, sizeof buffer, "%e", value);
    else std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Fills a template whose conversions must all be of `kind`, exactly `count` of them; false when the
// template has another shape.
bool fill_template(const std::string& templ, conversion kind, int count, const double* values, std::string& out) {
    const auto tokens = parse_template(templ);
    int found = 0;
    for (const auto& p : tokens) {
        if (p.kind == conversion::bad) return false;
        if (p.kind != conversion::none) {
            if (p.kind != kind) return false;
            ++found;
        }
    }
    if (found != count) return false;
    out.clear();
    int next = 0;
    for (const auto& p : tokens) {
        if (p.kind == conversion::none) out += p.literal;
        else if (p.kind == conversion::floating) out += format_float(values[next++], p.precision, p.letter);
        else out += std::to_string(static_cast<long long>(values[next++]));
    }
    return true;
}

}  // namespace

std::string language_folder(int lang) {
    if (lang < 0 || lang >= LANGUAGE_COUNT) return {};
    return language_folders[static_cast<std::size_t>(lang)];
}

std::string menu_file_path(const std::string& name) { return menus_folder + language_folder(language) + name; }

std::string ui_text_file_path() { return text_folder + language_folder(language) + "Astrelle.txt"; }

void reset_text_strings() {
    for (auto& t : text_strings) t.clear();
    set_box_texts();
}

void korean_to_glyph_codes(std::string& text) {
    if (!text.empty() && (text[0] == '-' || text[0] == '=')) return;
    std::string bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // A number is at most three characters: longer runs split after every third.
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && end - i < 3) ++end;
        const int n = glyph_number(std::string_view(text).substr(i, end - i));
        if (n >= 0) {
            bytes += static_cast<char>(n / 127 + 1);
            bytes += static_cast<char>(n % 127 + 1);
        }
        i = end;
    }
    text = bytes;
}

void read_menu_file(const std::string& name) {
    reset_menu_boxes();
    const std::string resource_path = menu_file_path(name);
    std::string path = resource_path;
    if (!open_for_read(path, FILE_TYPE_ANY, LANGUAGE_FILE_VERSION, 1)) {
        fatal("Cannot open file!", resource_path, "Trash this copy and re-install Astrelle.", "", 1037);
        return;
    }
    version_line_tail = read_line();  // the comment line under the header
    const bool korean = language == LANGUAGE_KOREAN;
    for (int menu = 0;; ++menu) {
        const std::string title_line = read_line();
        if (title_line.empty()) break;
        // Menu 1519 is the choice-list pop-up: a file may fill 0..1518 only.
        if (menu >= capacity::popup_menu_index) {
            fatal("Too many menus in the menu file!", "", "file:", resource_path, 1038);
            break;
        }
        std::string number, title;
        split_number_line(title_line, number, title);
        if (korean) korean_to_glyph_codes(title);
        set_menu_title(menu, string_to_int(number), title);
        for (int item = 0;; ++item) {
            const std::string item_line = read_line();
            if (item_line.empty()) break;
            std::string command, text;
            split_number_line(item_line, command, text);
            if (korean) korean_to_glyph_codes(text);
            append_menu(menu, item, string_to_int(command), text, 0);
        }
    }
    current_read_stream().close();
}

void read_ui_text_file() {
    const std::string resource_path = ui_text_file_path();
    std::string path = resource_path;
    if (!open_for_read(path, FILE_TYPE_ANY, LANGUAGE_FILE_VERSION, 1)) {
        fatal("Could not open text file!", resource_path, "", "", 2141);
        return;
    }
    reset_text_strings();
    std::ifstream& in = current_read_stream();
    for (;;) {
        int index = -1;
        in >> index;
        if (!file_scan_ok(resource_path)) break;
        if (index < 0) break;
        if (index >= capacity::texts) {
            fatal("Too many text strings!", "", "", resource_path, 2147);
            break;
        }
        text_strings[index] = read_line();
    }
    in.close();
    // The joystick panel binds stored axis functions to these choices: they must all be there.
    JOY_check_function_choices();
}

int lowest_free_text_index() {
    for (int i = 0; i < capacity::texts; ++i) {
        if (text_strings[i].empty()) return i;
    }
    return 9999;
}

void load_language_resources() {
    if (language == LANGUAGE_KOREAN) {
        // A copy: the loader's own file routines may reuse the scratch slot.
        const std::string font = menus_folder + "Korean:menu_text.bmp";
        version_line_tail = font;
        if (!OGL_load_texture_file(TEX_LOAD_UPLOAD, TEX_SLOT_KOREAN_FONT, TEX_FILTER_KEY_LINEAR, font))
            error_log << font << " could not be read: the Korean menus have no font\n";
    }
    read_menu_file("Astrelle.txt");
    read_ui_text_file();
    error_log << ui_text_file_path() << " lowest free text index=" << lowest_free_text_index() << "\n\n";
    error_log.flush();
}

std::string fill_template_float(const std::string& templ, double value) {
    std::string out;
    if (fill_template(templ, conversion::floating, 1, &value, out)) return out;
    return templ + " " + format_float(value, 1, 'f');
}

std::string fill_template_ints(const std::string& templ, int first, int second) {
    const double values[2] = {static_cast<double>(first), static_cast<double>(second)};
    std::string out;
    if (fill_template(templ, conversion::integer, 2, values, out)) return out;
    return templ + " " + std::to_string(first) + " " + std::to_string(second);
}
