// Where the effect meets its editor. The editor layout fills these in; until then the effect runs without
// an editor (the base's editor pointer stays null, so meters and parameter pushes go nowhere).
#include "effect/Quillmarrow2.h"

void Quillmarrow2::MakeEditor() {}

void Quillmarrow2::OnEditorCommand(int /*command*/) {}
