#pragma once

#include <functional>

class TDBGridEh;

// Calls `picked` whenever the user picks a row of the grid: a click in a cell, or a key that
// moves the current row (arrows up and down, page keys, Home, End) once it is let go, so that
// keyboard users reach what a click shows. Runs through the message service's guard.
void OnGridRowPicked(TDBGridEh* grid, std::function<void()> picked);
