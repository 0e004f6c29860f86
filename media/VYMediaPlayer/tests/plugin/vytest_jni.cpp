// Java entry of the test plug-in: lets a JVM test post a "KeyRequest" from the audio sink.
#include <jni.h>

#include "vytest_probe.h"

namespace {

// Builds a "KeyRequest" structure from Java arguments, leaving out the field of any null argument,
// and posts it through the probe's registered audio sink.
void setBufferField(JNIEnv* env, GstStructure* structure, const char* field, jbyteArray bytes) {
    if (bytes == nullptr) return;
    const jsize size = env->GetArrayLength(bytes);
    // g_malloc(0) returns null, so an empty array gets one byte of storage and still becomes a
    // buffer of size 0. The buffer frees this copy.
    auto* copy = static_cast<guint8*>(g_malloc(size > 0 ? size : 1));
    env->GetByteArrayRegion(bytes, 0, size, reinterpret_cast<jbyte*>(copy));
    GstBuffer* buffer = gst_buffer_new_wrapped(copy, size);
    gst_structure_set(structure, field, GST_TYPE_BUFFER, buffer, nullptr);
    gst_buffer_unref(buffer);
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL Java_com_vantorix_test_Probe_postKeyRequest(
    JNIEnv* env, jclass, jbyteArray initData, jstring initType, jbyteArray keyId) {
    GstStructure* structure = gst_structure_new_empty("KeyRequest");
    if (initType != nullptr) {
        const char* chars = env->GetStringUTFChars(initType, nullptr);
        gst_structure_set(structure, "initType", G_TYPE_STRING, chars, nullptr);
        env->ReleaseStringUTFChars(initType, chars);
    }
    setBufferField(env, structure, "initData", initData);
    setBufferField(env, structure, "keyId", keyId);
    // The structure is given away whether or not posting succeeds, so it is not freed here.
    return vytest::postElementMessage(structure) ? JNI_TRUE : JNI_FALSE;
}
