// Puts the menus, the keyboard handler and the mouse handlers into the program's hooks.
#pragma once

class Program;

void InstallMenus(Program& p);
