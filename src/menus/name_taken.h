// The sending screen after the score service refused the result's name because another
// player holds it: the service's reason over the entry form's frame, the name line typed
// anew, SEND and CANCEL (gsNameTaken). SEND gives the result in the local table the new
// name and sends it again; CANCEL gives up the sending and shows the table.
#pragma once

#include <string>

class Screens;

// The refusal's reason, and the screen, typing the name.
void ShowNameTaken(Screens& p, std::string reason);
void DrawNameTaken(Screens& p);
// SEND: nothing for an empty name.
void SendUnderNewName(Screens& p);
void GiveUpSending(Screens& p);
