#include "logger/setup_block_editor.h"

CSetupBlockEditor::CSetupBlockEditor(std::span<std::uint8_t> block) : m_block(block) {}
