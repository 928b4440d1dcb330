// The per-frame dispatch: what every frame does, step by step, by GameState.
#pragma once

class Program;

// The engine's run callback, once per frame on the frame thread.
void EngineRun(Program& p);

// The single steps, in frame order; each reads GameState afresh.
void ControlSounds(Program& p);
void AnimateCursor(Program& p);
void DrawStateScreen(Program& p);
void ShowLevelCaption(Program& p);
void StartLevelStep(Program& p);
void UpdateWorldStep(Program& p);
void ShowPauseCaption(Program& p);
void EmitFireParticles(Program& p);
void FadeMainMenuHighlights(Program& p);
void PrintHudStep(Program& p);
void UndoSelfMinimize(Program& p);
