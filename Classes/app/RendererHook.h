#pragma once
// What the host's renderer triggers each time it creates a drawing surface.

class AppDelegate;

// First surface: the frame takes the surface's size and the application launches. Every
// later surface (the old one was lost with its context): the engine's textures are reloaded
// and "event_come_to_foreground" is posted; no second application is made. A surface made
// after the game ended (the director ended it, or the host tore it down) is a first one again:
// what is left of the last game goes and the application launches anew.
void onRendererInit(int width, int height);

// The application object, null until the first surface exists.
AppDelegate* runningApplication();
