#pragma once

// Lets a model object (a region, a def, a sample entry, a document) or a constant opcode name sit
// in a string list entry or a grid cell. A holder never owns what it carries.
class ObjectHolder {
public:
    explicit ObjectHolder(const void* object) : Object(const_cast<void*>(object)) {}
    virtual ~ObjectHolder() = default;
    ObjectHolder(const ObjectHolder&) = delete;
    ObjectHolder& operator=(const ObjectHolder&) = delete;

    template <class T> T* As() const { return static_cast<T*>(Object); }

    void* Object;
};
