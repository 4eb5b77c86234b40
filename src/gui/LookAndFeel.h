#pragma once
// Application-wide look: the widget style, the window font (Segoe UI 12 px with fallbacks
// to the system sans font) and the hint pause.
class TFormPreview;

// Call once after the QApplication exists.
void InstallLookAndFeel(int hintPauseMs);
