// What the download flow hands the alarm editor dialog, and what the editor hands back: the
// main frame's model and session record, the user's rights, the shared services, and the two
// flows that the editor's OK and Save buttons start. The editor works on a private copy of the
// model; it copies its copy into `config` before it calls `upload` or `save`, so the flows
// always see what the user edited. No wx here: the flows and their tests stay headless.
#pragma once

#include <functional>
#include <string>

class CAlarmConfig;
class COfficeNames;
class CTypeImageList;
class CUserSession;
struct SessionRecord;

namespace editor {

// Services the editor needs beside the model; none of them is owned.
struct EditorServices {
    // The logger-type images of trees, lists and headers.
    const CTypeImageList* images = nullptr;
    const COfficeNames* officeNames = nullptr;
    // Where the site folders with the stored configurations are; empty: the configuration's.
    std::string dataFolder;
    // The native owner of the editor's window and of the flows' dialogs (null: none).
    void* owner = nullptr;
};

struct AlarmEditorContext {
    // The main frame's model: copied from when the editor opens, copied into at OK and Save, and
    // put back as the editor found it when its changes are discarded.
    CAlarmConfig& config;
    // The main frame's session record (the upload flow may change its link fields).
    SessionRecord& session;
    // The user's rights: without the upload right OK is disabled, without the save right Save.
    // Null: every right is granted (no logon in force).
    const CUserSession* rights = nullptr;
    EditorServices services;
    // The download asked for report data (exceedances, occurrences or minima and maxima).
    bool reportWanted = false;
    // The editor's OK, after its copy went into `config`: runs the upload flow and answers
    // true when the upload or remote programming ended with OK; false keeps the editor open.
    // `profilesAvailable`: the editor holds quarter-hour or hourly profiles.
    std::function<bool(bool profilesAvailable)> upload;
    // The editor's Save, after its copy went into `config`: asks for the number and comment
    // and writes the stored configuration. True when one was written; a refused right, a
    // cancelled dialog or a failed write answer false (the failure was shown by the flow).
    std::function<bool()> save;
};

// Runs the alarm editor modally over the context and answers its result: IDOK (1) after an
// OK whose upload succeeded, IDCANCEL (2) after a confirmed Cancel.
using RunAlarmEditorFn = std::function<int(AlarmEditorContext&)>;

}  // namespace editor
