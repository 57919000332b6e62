// The icon size preview of the properties and icon settings dialogs.
// FIXME: the dialogs are not built yet; the preview draws nothing so far.
#include "dialogs/dialogs.h"

void ShowIconSizePreview(HWND, HICON)
{
}
