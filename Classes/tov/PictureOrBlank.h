#pragma once
// A picture of the loaded sheets for the views around the hand; before any sheet is loaded an
// empty sprite instead, so that a view built without its pictures (a table in a test of its
// logic alone) still works.

#include <string>

#include "engine/Sprite.h"
#include "tov/TablePictures.h"

inline engine::Sprite* pictureOrBlank(const std::string& name)
{
    engine::Sprite* sprite = table_picture::sprite(name);
    return sprite ? sprite : engine::Sprite::create();
}
