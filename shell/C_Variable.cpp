// Shared game state: initialisation and the finger list.
#include "shell/C_Variable.h"

#include <algorithm>

void C_Variable::f_Init() {
  if (!mc_this) mc_this = this;
  m_activButton = false;
  // An empty palette leaves _usedColor as it was instead of reading a missing entry 0.
  if (!_color.empty()) _usedColor = _color[0];
  for (int32_t i = 0; i < 5; ++i) l_idFinger.push_back(i);
}

void C_Variable::f_RemuveFinger(int idFinger) {
  auto it = std::find(l_idFinger.begin(), l_idFinger.end(), idFinger);
  // Erasing end() is undefined, hence the test. Removing 2 from 0,1,2,3,4 leaves 0,1,3,4, still
  // ascending.
  if (it != l_idFinger.end()) l_idFinger.erase(it);
}

C_Variable& game_state() {
  C_Variable* v = C_Variable::mc_this.get();
  assert(v && "No C_Variable registered: the scene must create one and the game manager init it");
  return *v;
}

bool input_gate_open() {
  const C_Variable* v = C_Variable::mc_this.get();
  return v && v->m_activButton;
}
