// The rights of this program's module in the user's rights table, which every flow checks
// first: a flow whose right is missing does nothing and shows nothing.
#pragma once

#include "suite/user_session.h"

namespace editor {

// Positions in the module's row of the rights table.
enum class EditorRight : int {
    Download = 0,
    Upload = 1,
    SaveStoredConfig = 2,
};

bool HasEditorRight(const CUserSession& session, EditorRight right);

}  // namespace editor
