#pragma once

// Creates the twelve windows in their fixed order and sets their global pointers; the first,
// the main window, is the parent of the others.
void CreateForms();
// Deletes them in the reverse order and clears the pointers.
void DestroyForms();

// The program: the application object, the windows, the message loop. An exception that
// escapes is shown in a critical message box and ends the program. Returns 0.
int RunZumar(int& argc, char** argv);
