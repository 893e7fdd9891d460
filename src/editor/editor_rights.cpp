/*
 * Grants one editor right only when the session's HasRight answer for this module and that right
 * is exactly 1.
 */
#include "editor/editor_rights.h"

#include "suite/user_session.h"

namespace editor {

bool HasEditorRight(const CUserSession& session, EditorRight right) {
    return session.HasRight(CUserSession::kThisModule, static_cast<int>(right)) == 1;
}

}  // namespace editor
