#pragma once
// Ambleroot::Relinkable: game classes whose objects look other objects up
// (by name, through FindObject) implement Relink() with exactly those
// look-ups. A class's OnStart sets its start values and relinks; a loaded
// level, whose links were not saved, is relinked object by object (and the
// level last) after the saved game is read, so every link of a loaded level
// names an object of that level or nothing.
namespace Ambleroot {

class Relinkable {
public:
    virtual ~Relinkable() = default;
    // Finds the linked objects again; changes no other state than the links
    // and what the class documents.
    virtual void Relink() = 0;
};

}  // namespace Ambleroot
