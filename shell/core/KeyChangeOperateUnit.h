#pragma once

class QKeyEvent;
class QWidget;
class TfrmModNormal;

// The keyboard rules every window shares: Enter walks through the controls and the cells of a
// read-only grid, arrows move between buttons, Escape closes, Ctrl+Delete never deletes a row.
class TKeyChangeOperate {
public:
    // Returns true when the key was consumed.
    bool FormKeyDown(TfrmModNormal* form, QWidget* focused, QKeyEvent* event) const;
};
