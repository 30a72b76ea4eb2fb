#pragma once
// The layer the first scene starts with. The loading screen takes this place: the launch
// knows only this one factory.

namespace engine {
class Layer;
}

engine::Layer* createFirstLayer();
