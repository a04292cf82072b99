// The folder scan and the in-program open and save dialogs (windows 998 and 999).
#pragma once

#include <string>

#include "Common/GenC/capacities.h"

// The scan tables, entries numbered from 1 (entry 0 stays an empty row): each entry's name as the
// folder lists it, its path (the dialog folder, the name and, for a folder, a '/'), and its file type
// (1 a folder, else the code of its extension, 0 when none matches).
extern std::string file_names[capacity::folder_entries];
extern std::string file_paths[capacity::folder_entries];
extern int file_types[capacity::folder_entries];

// The choice made in the dialog's folder pop-up, kept between dialogs.
extern int dialog_path_choice;

// The file type that an entry name's extension names (".SPA" 13, ".REG" 14, ".WAV" 15, ".BMP" and
// ".PNG" 16, and the other programs' kinds), in any letter case; 0 when none does.
int extension_file_type(const std::string& name);

// Fills the scan tables from dialog_folder with its sub-folders and its files of the wanted type
// (0: every file), sorted by name in byte order; names beginning with '.' and entries whose path
// would not fit a text buffer are left out. Returns the number of entries + 1, or 0 when the
// folder cannot be opened. A dialog_folder without a trailing separator is fatal.
int scan_folder(int wanted_type);
// Classifies entry (its type from the extension; a folder stays a folder) and says whether it is
// listed: a non-empty name not beginning with '.', of the wanted type or a folder.
int file_is_listed(int entry, int wanted_type);

// Runs the open dialog (window 998) or the save dialog (999) for a file type, inside the caller's
// call, and returns to the window that was current. 1 with name and path set when a file was chosen
// or a name confirmed; 0 with both unchanged (Cancel, or the dialog was switched away).
int opensave(int window, int file_type, std::string& name, std::string& path);
// The same on two fixed text buffers, copied back with the bounded copy.
int opensave_chars(int window, int file_type, char* name, char* path);
