// Queues of points handed over by the move producer (see point_queue.h).
#include "nc/point_queue.h"

#include <new>

#include "run/modal_state.h"
#include "run/move_state.h"
#include "nc/nc_errors.h"

// Keeps pending points in two parallel heap arrays, beside two fixed queues for deferred moves.
// The arrays must exist before a push, and any reserve comes while the queue is empty. The fill
// level is point_queue_count in the modal state, whereas the read index lives in the struct;
// clearing resets both and keeps the arrays.
PointQueue point_queue = {nullptr, nullptr, 0, 0, {0.0, 0.0, 0.0}};
ZQueue z_queue = {};
OrientationQueue orientation_queue = {};

namespace {

// Both new arrays are obtained before the old ones go, so a failure leaves the queue as it was.
// Entries are not copied across.
int32_t allocate_arrays(int32_t capacity)
{
    int32_t* kinds = new (std::nothrow) int32_t[size_t(capacity)];
    double(*points)[3] = new (std::nothrow) double[size_t(capacity)][3];
    if (!kinds || !points) {
        delete[] kinds;
        delete[] points;
        return NC_ERR_NO_MEMORY;
    }
    delete[] point_queue.kinds;
    delete[] point_queue.points;
    point_queue.kinds = kinds;
    point_queue.points = points;
    point_queue.capacity = capacity;
    return NC_OK;
}

}  // namespace

int32_t nc_point_queue_allocate()
{
    if (point_queue.kinds && point_queue.points) return NC_OK;
    return allocate_arrays(NC_POINT_QUEUE_START);
}

int32_t nc_point_queue_reserve(int32_t count)
{
    if (!point_queue.kinds && nc_point_queue_allocate() != NC_OK) return NC_ERR_NO_MEMORY;
    if (count <= point_queue.capacity) return NC_OK;
    // The 64-bit sum cannot overflow. A count above the maximum is cut to it and still returns
    // NC_OK, so the excess shows up as refused pushes.
    int64_t wanted = int64_t(count) + 10;
    if (wanted > NC_POINT_QUEUE_MAX) wanted = NC_POINT_QUEUE_MAX;
    if (wanted <= point_queue.capacity) return NC_OK;
    return allocate_arrays(int32_t(wanted));
}

int32_t nc_point_queue_push(int32_t kind, double x, double y, double z)
{
    if (!point_queue.kinds || point_queue_count < 0 || point_queue_count >= point_queue.capacity)
        return NC_ERR_QUEUE_FULL;
    const int32_t i = point_queue_count++;
    point_queue.kinds[i] = kind;
    point_queue.points[i][0] = x;
    point_queue.points[i][1] = y;
    point_queue.points[i][2] = z;
    return NC_OK;
}

void nc_point_queue_clear()
{
    point_queue_count = 0;
    point_queue.next = 0;
}

void nc_point_queue_free()
{
    delete[] point_queue.kinds;
    delete[] point_queue.points;
    point_queue.kinds = nullptr;
    point_queue.points = nullptr;
    point_queue.capacity = 0;
    nc_point_queue_clear();
}

void nc_reset_point_queues()
{
    nc_point_queue_clear();
    point_queue.arc_centre[0] = point_queue.arc_centre[1] = point_queue.arc_centre[2] = 0.0;
    z_queue.count = z_queue.next = 0;
    orientation_queue.count = orientation_queue.next = 0;
}
