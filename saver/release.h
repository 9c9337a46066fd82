// Every platform and engine object of the saver is released the same way, and
// each release copes with an object that was never made.
#pragma once

template <typename T> void ReleaseObject(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}
