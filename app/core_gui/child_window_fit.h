#pragma once
// The size a child window of the main window's document area opens at, and the scale of a
// twips layout that has a smallest size: below it the layout is made at that size and drawn
// smaller, so that every control keeps its place in the area the window has.

class QWidget;

namespace trov::app {

// Places a child window of the document area over the area's whole visible client rectangle
// (its frame inside, at the top left); false, and nothing changed, for a window outside one.
bool FitIntoDocumentArea(QWidget& window);

// The factor (1 or more) that a window of width x height twips is enlarged by for its layout so
// that it exceeds minWidth x minHeight twips; its twips per pixel grow by the same factor.
double LayoutScale(int width, int height, int minWidth, int minHeight);

}  // namespace trov::app
