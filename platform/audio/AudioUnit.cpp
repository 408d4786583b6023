/*
 * Forwards the C-style audio unit calls to the Unit object behind the handle. Each call turns a
 * null handle into an error, casts the handle back and returns the method's own status. Scopes,
 * elements, sizes and data pointers go through unchecked, so judging them is left to Unit.
 */
#include "audio/AudioUnit.h"

#include "audio/graph/Unit.h"

using platform::audio::Unit;

namespace {

// The cast adjusts no address, so the handle must have been made from a Unit pointer itself, not
// from a derived class's pointer whose address may differ. It does not test for null, which is why
// callers check first.
Unit* Of(AudioUnit unit) {
    return reinterpret_cast<Unit*>(unit);
}

}  // namespace

OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize) {
    if (!inUnit) return kAudioUnitErr_Uninitialized;
    return Of(inUnit)->GetProperty(inID, inScope, inElement, outData, ioDataSize);
}

OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize) {
    if (!inUnit) return kAudioUnitErr_Uninitialized;
    return Of(inUnit)->SetProperty(inID, inScope, inElement, inData, inDataSize);
}

OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue) {
    if (!inUnit) return kAudioUnitErr_Uninitialized;
    return Of(inUnit)->GetParameter(inID, inScope, inElement, outValue);
}

OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 /*inBufferOffsetInFrames*/) {
    if (!inUnit) return kAudioUnitErr_Uninitialized;
    return Of(inUnit)->SetParameter(inID, inScope, inElement, inValue);
}

OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement) {
    if (!inUnit) return kAudioUnitErr_Uninitialized;
    return Of(inUnit)->Reset(inScope, inElement);
}
