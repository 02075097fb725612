/*
 * Tears down a scene's render data through one allocation descriptor, and walks an array of
 * 48-byte elements for a serialiser. The release helpers take references to the fields and clear
 * them as they free, which is what makes a repeated release harmless.
 */
#include "davade/qo3d/qoscenerenderdata.h"

#include "davade/qofile/qoarrayinst.h"

namespace {

void SceneRdReleaseOwned(QoSceneOwned*& object, const QoAllocator* desc) {
    if (!object)
        return;
    // The contents go while the object is still whole, then its destroy operation runs. That
    // operation must not free the object's memory, since the next step does.
    if (object->releaseContents)
        object->releaseContents(object, desc);
    if (object->destroy)
        object->destroy(object);
    QoMemArenaFree(object, desc);
    object = nullptr;
}

// The block through the descriptor, then the array empty.
template <class T>
void SceneRdEmpty(QoArray<T>& array, const QoAllocator* desc) {
    // The block goes back through the descriptor passed in, not through the array's own allocator
    // field, which is left as it is.
    if (array.data)
        QoMemArenaFree(array.data, desc);
    array.data = nullptr;
    array.count = 0;
    array.capacity = 0;
}

// The items must go before the block, because the block holds the pointers to them. Null entries
// are skipped.
void SceneRdReleaseItems(QoArray<QoSceneOwned*>& items, const QoAllocator* desc) {
    for (uint32_t i = 0; i < items.count; ++i)
        SceneRdReleaseOwned(items.data[i], desc);
    SceneRdEmpty(items, desc);
}

void SceneRdFree(void*& buffer, const QoAllocator* desc) {
    if (buffer)
        QoMemArenaFree(buffer, desc);
    buffer = nullptr;
}

}  // namespace

void QoSceneRenderDataRelease(QoSceneRenderData* d, const QoAllocator* desc) {
    if (!d || !desc)
        return;
    SceneRdReleaseOwned(d->object1, desc);
    SceneRdReleaseOwned(d->object2, desc);
    if (QoSceneOwnedArray* third = d->object3) {
        // The contents array lies inside the object, so it is emptied first and the destroy
        // operation finds it with count 0.
        SceneRdEmpty(third->contents, desc);
        if (third->destroy)
            third->destroy(third);
        QoMemArenaFree(third, desc);
        d->object3 = nullptr;
    }
    SceneRdReleaseItems(d->items1, desc);
    SceneRdReleaseOwned(d->object4, desc);
    SceneRdReleaseOwned(d->object5, desc);
    SceneRdReleaseItems(d->items2, desc);
    SceneRdReleaseOwned(d->object6, desc);
    SceneRdFree(d->buffer1, desc);
    SceneRdFree(d->buffer2, desc);
    for (QoArray<uint8_t>& c : d->containers)
        SceneRdEmpty(c, desc);
    SceneRdFree(d->buffer3, desc);
    for (QoArray<uint8_t>& a : d->arrays)
        SceneRdEmpty(a, desc);
    for (QoArray<uint8_t>& c : d->moreContainers)
        SceneRdEmpty(c, desc);
}

void QoArray48Visit(QoArray<QoArrayElem48>* array, QoSerialiser* s) {
    if (!array || !s || !s->arrayStep)
        return;
    // The step works on copies, so a count it changes reaches the array only through the resize
    // below.
    void* elements = array->data;
    uint32_t count = array->count;
    const uint32_t answer = s->arrayStep(s, &elements, &count);
    if (answer & 1) {
        // The array keeps a pointer into the serialiser, which must therefore outlive later
        // allocations made through the array.
        array->allocator = &s->desc;
        if (!QoArray48Resize(array, count, count))
            return;
        if (s->registerBlock)
            s->registerBlock(s, array->data, array->count);
    }
    // With answer 3 and a stored count of 5, the array is resized and then 15 visits are made,
    // three for each element. With answer 2 the elements already there are visited.
    if (answer & 2)
        for (uint32_t i = 0; i < array->count; ++i)
            for (int32_t k = 0; k < 3; ++k)
                if (s->visit[k])
                    s->visit[k](s, &array->data[i].arrays[k]);
}
