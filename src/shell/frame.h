// The per-frame dispatch: what every frame does, step by step, by GameState.
#pragma once

class Shell;

// The engine's run callback, once per frame on the frame thread.
void EngineRun(Shell& p);

// The single steps, in frame order; each reads GameState afresh.
void ControlSounds(Shell& p);
void AnimateCursor(Shell& p);
void DrawStateScreen(Shell& p);
void PrintNoticeStep(Shell& p);
void ShowLevelCaption(Shell& p);
void StartLevelStep(Shell& p);
void UpdateWorldStep(Shell& p);
void ShowPauseCaption(Shell& p);
void EmitFireParticles(Shell& p);
void FadeMainMenuHighlights(Shell& p);
void PrintHudStep(Shell& p);
void UndoSelfMinimize(Shell& p);

// Tells the engine which key each pad input stands for in the current state: the actions'
// keys in play and its waits, the menus' keys elsewhere.
void ApplyStatePadKeys(Shell& p);
