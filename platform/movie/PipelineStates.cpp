/*
 * Walks a bin depth first and turns each element whose current state is below PAUSED into a short
 * phrase, then joins the phrases into one line. The walk gathers them all in a vector and the
 * limit is applied only when joining, so the text can show that some were left out.
 */
#include "movie/PipelineStates.h"

#include <vector>

namespace platform::movie {

namespace {

constexpr std::size_t kMostNamed = 8;

void collect(GstElement* element, std::vector<std::string>* late) {
    if (GST_IS_BIN(element)) {
        GstIterator* children = gst_bin_iterate_elements(GST_BIN(element));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
            collect(GST_ELEMENT(g_value_get_object(&item)), late);
            // Drops the item's reference to this child but keeps its type, ready for the next one.
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(children);
    }
    GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    // Read without waiting: a late element may hold its state lock.
    GST_OBJECT_LOCK(element);
    state = GST_STATE(element);
    pending = GST_STATE_PENDING(element);
    GST_OBJECT_UNLOCK(element);
    // States compare in order: an element in READY is listed, one in PLAYING is not.
    if (state >= GST_STATE_PAUSED) return;
    GstElementFactory* factory = gst_element_get_factory(element);
    gchar* name = gst_element_get_name(element);
    std::string text = factory ? GST_OBJECT_NAME(factory) : "bin";
    text += std::string(" ") + name + " " + gst_element_state_get_name(state);
    if (pending != GST_STATE_VOID_PENDING)
        text += std::string(">") + gst_element_state_get_name(pending);
    g_free(name);
    late->push_back(std::move(text));
}

}  // namespace

std::string unprerolledElements(GstElement* bin) {
    std::vector<std::string> late;
    collect(bin, &late);
    std::string text;
    for (std::size_t i = 0; i < late.size() && i < kMostNamed; ++i) {
        if (i) text += ", ";
        text += late[i];
    }
    // Ten late elements give eight phrases and this tail; exactly eight give no tail.
    if (late.size() > kMostNamed) text += ", ...";
    return text;
}

}  // namespace platform::movie
