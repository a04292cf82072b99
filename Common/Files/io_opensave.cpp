// The open/save dialog's folder scan.
#include <string>

// The entries of the folder the dialog shows, with their file types; the name list reads them.
std::string file_names[1000];
int file_types[1000];

// pending: scan_folder fills file_names and file_types from dialog_folder, and opensave /
// opensave_chars run the in-program open and save dialogs (windows 998 and 999).
