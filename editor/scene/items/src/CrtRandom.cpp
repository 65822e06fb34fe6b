/*
 * One CCrtRandom for the whole process, created on the first call.
 */
#include <scene/items/CrtRandom.h>

CCrtRandom& CCrtRandom::Shared() {
    static CCrtRandom generator;
    return generator;
}
