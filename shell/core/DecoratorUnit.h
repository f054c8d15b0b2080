#pragma once

class QWidget;

// Gives every tool bar, panel, grid, text edit and status bar of the window the program's flat
// look.
void DecorateForm(QWidget* window);
