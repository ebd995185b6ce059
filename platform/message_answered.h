#pragma once
// Whether the last message box was answered by somebody: a button pressed on the screen, an answer
// a file or a test gave for it. Not so when nobody sat there (the unattended prompter), an answer
// file had no answer left for it, or the box was closed by the program: its answer was then the
// default, nobody's choice. Each prompter notes it as it answers a message box.

namespace trov {

bool LastMessageAnswered();
void NoteMessageAnswered(bool answered);

}  // namespace trov
