// Our stand-ins for the suite's configuration library and location library: the functions the
// program calls, each running its own small modal dialog through the installed UI services
// (vt::Ui().RunDialog), on the user-interface thread. The program keeps ownership of every
// object it passes; nothing is kept between calls.
#pragma once

#include <cstdint>

class CSuiteConfig;
class CUserSession;
class COfficeNames;
class CTypeImageList;
struct LocationChoice;

// Configuration library.

// Called once after a good logon with the program's user session and configuration. Changes
// nothing the program reads; answers 1 when both objects are given, else 0.
int AmbrelDLLInitialiseUserDatabasePath(CUserSession* session, CSuiteConfig* config);

// The database-path chooser, run when the logger database cannot be read. Nonzero when the
// user chose a folder whose logger database this program reads and "corvane.cfg" in the
// configuration's working folder now names it as the data folder (the caller reloads the
// configuration); 0 when the user cancelled or the file could not be written.
// `rightsTable` is the user's 12 x 1000 rights table or null; `reserved` is 0.
int AmbrelDLLDisplayDatabasePath(CSuiteConfig* config, const std::uint8_t* rightsTable, int reserved);

// The two settings dialogs. Nonzero when the user confirmed changes that were written into
// "corvane.cfg" (the caller reloads the configuration); 0 when nothing changed.
int AmbrelDLLDisplayVantrelSimple(CSuiteConfig* config, const std::uint8_t* rightsTable, int reserved);
int AmbrelDLLDisplayVantrelAdvanced(CSuiteConfig* config, const std::uint8_t* rightsTable, int reserved);

// The FTP-site chooser over the FTP site list of the configuration's data folder (g_suiteConfig).
// The row 0 to 19 that the user chose, or -1 when nothing was chosen.
int AmbrelDLLDisplayFTPList(const std::uint8_t* rightsTable);

// The library's version text; a static text, valid for the whole run.
const char* AmbrelDLLGetVersion();

// Location library.

// The zone and location chooser over the logger database of the configuration's data folder.
// `parent` is the owning window (a native window pointer or null), `title` the caption, `images`
// the logger-type image list (may be null), `officeNames` the office names that name the zones
// (may be null), `reserved` is 0 and `*flags` is 0 on entry (left unchanged). Nonzero when the
// user chose a site: `choice` then holds its zone id, zone text, location id and location text.
// 0 when nothing was chosen; `choice` is then left as it was.
int TarrowDLLViewLocationSelect(void* parent, const std::uint8_t* rightsTable, const char* title,
                                CSuiteConfig* config, const CTypeImageList* images,
                                const COfficeNames* officeNames, int reserved, std::int32_t* flags,
                                LocationChoice* choice);

// The library's version text; a static text, valid for the whole run.
const char* TarrowDLLGetVersion();
