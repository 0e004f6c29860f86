// User timers: a list of one-shot and periodic timers served by the "user_timer" thread.
#define LOG_TAG "zeppqalg"

#include "user_timer.h"

#include <log/log.h>
#include <zutils/zos_os.h>

#include <stdlib.h>

#include "alg_shared.h"
#include "alg_state.h"

// Keeps software timers in a linked list and runs their callbacks on one polling thread. Each pass
// subtracts the ticks since the last update from the enabled timers, marks those that reach zero
// as fired, calls the marked ones and works out the smallest time left. That minimum lets the
// thread sleep through polls in which nothing can expire, without taking the mutex. The create,
// delete, reset and control calls first bring the list up to date, then change it and refresh the
// minimum. Callbacks run with the mutex held. user_timer_init must come first, because the mutex
// does not exist before it.
#define USER_TIMER_STACK_BYTES 2048
#define USER_TIMER_PRIORITY 50
#define USER_TIMER_POLL_US 10000
#define USER_TIMER_SLOW_CALLBACK_MS 20
// The largest 32-bit value, so a real time left compares below it and an elapsed time stays below
// it while no timer runs.
#define USER_TIMER_NONE_LEFT 0xFFFFFFFFu

enum user_timer_option { USER_TIMER_OPTION_RESET = 0, USER_TIMER_OPTION_CONTROL = 1 };

struct user_timer_node {
    uint32_t id;
    // Points to the node itself while the timer is in the list; once the node is in the graveyard,
    // this field links to the next dead node, so that next stays intact for the walk.
    user_timer_node *self;
    user_timer_callback callback;
    uint32_t arg;
    uint32_t first_time;
    uint32_t reload_time;
    uint32_t time_left;
    uint8_t enable;
    // Set on an expired one-shot: it stays in the list and keeps its id, but neither the tick
    // update nor the minimum counts it until a reset clears the flag.
    uint8_t dormant;
    // Set when the time runs out and cleared just before the callback. An update made by an API
    // call can set it too; the callback then waits for the thread.
    uint8_t fired;
    uint8_t deleted;  // unlinked by a callback during the walk; freed when the walk ends
    user_timer_node *next;
};

// The list and every node field are guarded by g_user_timer_mutex.
static user_timer_node g_user_timer_head;
static user_timer_node *g_user_timer_graveyard;
static bool g_user_timer_walking;
static uint32_t g_user_timer_next_id = 1;
// The tick up to which the time_left values have been brought; what has passed since then is not
// yet subtracted from them.
static alg_shared<uint32_t> g_user_timer_last_tick;
static alg_shared<uint32_t> g_user_timer_min_left(USER_TIMER_NONE_LEFT);
static os_mutex_t g_user_timer_mutex;
static int32_t g_user_timer_thread = -1;

// Obtains the mutex without a time limit. The OS call answers 0 on failure, so nonzero means it is
// held; on false the caller must leave the list alone and must not unlock.
static bool user_timer_lock(void) {
    if (g_user_timer_mutex == NULL) {
        ALOGE("UserTimer: g_pUserTimerMutex is NULL\n");
        return false;
    }
    int32_t answer = os_mutex_obtain(g_user_timer_mutex, OS_WAIT_FOREVER);
    if (answer == 0) {
        ALOGE("UserTimer: Obtain semaphore problem %d\n", answer);
        return false;
    }
    return true;
}

static bool user_timer_unlock(void) {
    if (g_user_timer_mutex == NULL) {
        ALOGE("UserTimer: g_pUserTimerMutex is NULL\n");
        return false;
    }
    int32_t answer = os_mutex_release(g_user_timer_mutex);
    if (answer == 0) {
        ALOGE("UserTimer: Release semaphore problem %d\n", answer);
        return false;
    }
    return true;
}

// The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
// gives 32.
static uint32_t user_timer_elapsed(void) { return os_get_tickcount() - g_user_timer_last_tick; }

// With the lock held. An expired periodic timer restarts from its period (no catch-up); an
// expired one-shot only goes dormant on the thread's own update.
static void user_timer_tick_list(bool go_dormant) {
    uint32_t elapsed = user_timer_elapsed();
    if (elapsed == 0) return;
    for (user_timer_node *node = g_user_timer_head.next; node != NULL; node = node->next) {
        if (!node->enable || node->dormant) continue;
        // Clamped at 0 because the field is unsigned. With 30 left and 12 elapsed, 18 remain; with
        // 45 elapsed it becomes 0, and a period of 100 then starts again at 100, not at 85.
        node->time_left = node->time_left > elapsed ? node->time_left - elapsed : 0;
        if (node->time_left == 0) {
            if (node->reload_time > 0) {
                node->time_left = node->reload_time;
            } else {
                // On an update from an API call the one-shot stays awake with 0 left, so the next
                // minimum is 0 and the thread stops sleeping and serves it.
                node->dormant = go_dormant;
            }
            node->fired = 1;
        }
    }
    g_user_timer_last_tick = os_get_tickcount();
}

// Takes the mutex itself, so the functions here call it after their own unlock. The minimum counts
// from the last tick update, the same base that the thread's elapsed time uses.
static void user_timer_update_min(void) {
    if (!user_timer_lock()) return;
    uint32_t min_left = USER_TIMER_NONE_LEFT;
    for (user_timer_node *node = g_user_timer_head.next; node != NULL; node = node->next) {
        if (node->enable && !node->dormant && node->time_left < min_left) min_left = node->time_left;
    }
    if (user_timer_unlock()) g_user_timer_min_left = min_left;
}

// Starts behind the static head node, so previous is valid even for the first timer and unlinking
// needs no special case.
static user_timer_node *user_timer_find(uint32_t id, user_timer_node **previous) {
    user_timer_node *before = &g_user_timer_head;
    for (user_timer_node *node = g_user_timer_head.next; node != NULL; before = node, node = node->next) {
        if (node->id == id) {
            if (previous != NULL) *previous = before;
            return node;
        }
    }
    return NULL;
}

// With the lock held: the next id that is not 0 and not used by a live timer.
static uint32_t user_timer_new_id(void) {
    for (;;) {
        // After 0xFFFFFFFF the counter wraps to 0, which is skipped, and 1 is tried next; an id
        // still in the list is passed over.
        uint32_t id = g_user_timer_next_id++;
        if (id != 0 && user_timer_find(id, NULL) == NULL) return id;
    }
}

static int32_t _insert_list(uint32_t *handle, user_timer_callback callback, uint32_t arg, uint32_t first_ms,
                            uint32_t reload_ms, uint8_t enable) {
    user_timer_node *node = static_cast<user_timer_node *>(calloc(1, sizeof(user_timer_node)));
    if (node == NULL) {
        ALOGE("In Usertimer _insert_list: get memory problem\n");
        return 0;
    }
    node->self = node;
    node->callback = callback;
    node->arg = arg;
    node->first_time = node->time_left = first_ms;
    node->reload_time = reload_ms;
    node->enable = enable;
    if (!user_timer_lock()) {
        free(node);
        return 0;
    }
    // Charges the time already passed to the older timers before the new one joins. If the last
    // update was 40 ms ago, a new 100 ms timer would otherwise lose 40 ms on the next pass.
    user_timer_tick_list(false);
    node->id = user_timer_new_id();
    *handle = node->id;
    // Added at the front, so a timer created by a callback lies behind the running walk and is not
    // visited in that pass.
    node->next = g_user_timer_head.next;
    g_user_timer_head.next = node;
    if (!user_timer_unlock()) return 0;
    user_timer_update_min();
    return 1;
}

static int32_t _delete_list(uint32_t id) {
    if (!user_timer_lock()) return 0;
    user_timer_tick_list(false);
    user_timer_node *previous = NULL;
    user_timer_node *node = user_timer_find(id, &previous);
    if (node == NULL) {
        ALOGW("Deleting an invalid User Timer\n");
        user_timer_unlock();
        return 0;
    }
    // The node's own next pointer is left as it is, so a walk standing on this node can still go
    // on from it.
    previous->next = node->next;
    if (g_user_timer_walking) {
        // A callback deletes a timer while the thread walks the list: the walk may still hold this
        // node as its next one, so it is only marked and freed after the walk.
        node->deleted = 1;
        node->fired = 0;
        node->self = g_user_timer_graveyard;
        g_user_timer_graveyard = node;
        // Makes the free below do nothing, since the graveyard now owns the node.
        node = NULL;
    }
    bool unlocked = user_timer_unlock();
    free(node);
    if (!unlocked) return 0;
    user_timer_update_min();
    return 1;
}

static int32_t user_timer_update_list(int option, uint32_t id, user_timer_callback callback, uint32_t first_ms,
                                      uint32_t reload_ms, uint8_t enable) {
    if (!user_timer_lock()) return 0;
    // Brings the times up to date before enable changes, so a timer being stopped is charged for
    // the time it ran and one being started is not charged for the time it stood still.
    user_timer_tick_list(false);
    user_timer_node *node = user_timer_find(id, NULL);
    if (node == NULL) {
        ALOGW("error!!! an invalid User Timer\n");
        user_timer_unlock();
        return 0;
    }
    if (option == USER_TIMER_OPTION_RESET) {
        node->callback = callback;
        node->first_time = node->time_left = first_ms;
        node->reload_time = reload_ms;
        node->enable = enable;
        node->dormant = 0;
    } else if (option == USER_TIMER_OPTION_CONTROL) {
        // Only the flag changes. A timer stopped with 40 ms left goes on from 40 when enabled
        // again, while a dormant one-shot stays dormant and needs a reset.
        node->enable = enable;
    } else {
        ALOGW("Unknown option for Update User Timer List\n");
    }
    user_timer_unlock();
    return 1;
}

static void user_timer_run_callbacks(void) {
    g_user_timer_walking = true;
    user_timer_node *next = NULL;
    for (user_timer_node *node = g_user_timer_head.next; node != NULL; node = next) {
        // Read before the callback. If the callback deletes that next node, its memory lasts until
        // the graveyard is emptied, and the deleted check steps over it.
        next = node->next;
        if (!node->fired || node->deleted) continue;
        node->fired = 0;
        if (node->callback == NULL) continue;
        uint32_t before = os_get_tickcount();
        node->callback(node->arg);
        // The mutex is held during the callback, so a slow one delays the other timers and calls
        // from other threads. Reading the id afterwards works even if the callback deleted its own
        // timer.
        if (os_get_tickcount() - before >= USER_TIMER_SLOW_CALLBACK_MS) {
            ALOGW("Warning!!!, callback: Id %x takes too long time!!!\n", node->id);
        }
    }
    g_user_timer_walking = false;
    while (g_user_timer_graveyard != NULL) {
        user_timer_node *dead = g_user_timer_graveyard;
        // The link must be read before the node is freed.
        g_user_timer_graveyard = dead->self;
        free(dead);
    }
}

static void user_timer_task(void *arg) {
    for (;;) {
        // Checked without the mutex. With a minimum of 25 and polls about 10 ms apart, the checks
        // near 10 and 20 sleep again and the one near 30 does the work, so a timer can fire about
        // one poll late.
        if (user_timer_elapsed() < g_user_timer_min_left) {
            os_usleep(USER_TIMER_POLL_US);
            continue;
        }
        if (!user_timer_lock()) continue;
        user_timer_tick_list(true);
        user_timer_run_callbacks();
        if (!user_timer_unlock()) continue;
        user_timer_update_min();
        os_usleep(USER_TIMER_POLL_US);
    }
}

int32_t user_timer_init(void) {
    ALOGI("Init UserTimer\n");
    g_user_timer_head.id = 0;
    g_user_timer_head.next = NULL;
    if (g_user_timer_mutex == NULL) g_user_timer_mutex = os_mutex_create("user_timer_mutex");
    if (g_user_timer_mutex == NULL) {
        ALOGE("function = %s,line = %d,Error in creating g_pUserTimerMutex\n", "_create_mutex", __LINE__);
    }
    // Set before the thread starts, so its first elapsed time does not count from tick 0.
    g_user_timer_last_tick = os_get_tickcount();
    if (g_user_timer_thread == -1) {
        g_user_timer_thread = os_thread_create(user_timer_task, NULL, USER_TIMER_STACK_BYTES, USER_TIMER_PRIORITY,
                                               "user_timer");
    }
    return 1;
}

int32_t user_timer_create(uint32_t *handle, user_timer_callback callback, uint32_t arg, uint32_t first_ms,
                          uint32_t reload_ms, uint8_t enable) {
    // The handle is checked first because _insert_list writes through it without a check of its
    // own.
    if (handle == NULL || _insert_list(handle, callback, arg, first_ms, reload_ms, enable) == 0) {
        ALOGD("error!!!! Create user timer fail\n");
        return 0;
    }
    return 1;
}

int32_t user_timer_delete(uint32_t id) {
    if (_delete_list(id) == 0) {
        ALOGD("Delete user timer fail\n");
        return 0;
    }
    return 1;
}

int32_t user_timer_reset(uint32_t id, user_timer_callback callback, uint32_t first_ms, uint32_t reload_ms,
                         uint8_t enable) {
    if (user_timer_update_list(USER_TIMER_OPTION_RESET, id, callback, first_ms, reload_ms, enable) == 0) {
        ALOGD("error!!!! Reset user timer fail\n");
        return 0;
    }
    user_timer_update_min();
    return 1;
}

int32_t user_timer_control(uint32_t id, uint8_t enable) {
    if (user_timer_update_list(USER_TIMER_OPTION_CONTROL, id, NULL, 0, 0, enable) == 0) {
        ALOGD("error!!!! Reset user timer fail\n");
        return 0;
    }
    user_timer_update_min();
    return 1;
}

// Prints the stored values without a tick update, so time_left is as of the last update and not of
// this moment.
void debug_print_user_timer(void) {
    if (!user_timer_lock()) return;
    ALOGD("\n");
    for (user_timer_node *node = g_user_timer_head.next; node != NULL; node = node->next) {
        ALOGD("Id=%x, time_left=%d, enable=%d, dormant=%d\n", node->id, node->time_left, node->enable,
              node->dormant);
    }
    ALOGD("\n");
    user_timer_unlock();
}

// The stored minimum, counted from the last tick update; it does not run down between updates.
uint32_t user_timer_min_left(void) { return g_user_timer_min_left; }

// The thread and its mutex stay; every timer goes.
void alg_state_reset_user_timer(void) {
    if (g_user_timer_mutex != NULL && user_timer_lock()) {
        user_timer_node *node = g_user_timer_head.next;
        g_user_timer_head.next = NULL;
        while (node != NULL) {
            user_timer_node *next = node->next;
            free(node);
            node = next;
        }
        // Ids start again at 1, so a handle kept from before the reset can match a new timer and
        // must not be used again.
        g_user_timer_next_id = 1;
        g_user_timer_last_tick = os_get_tickcount();
        g_user_timer_min_left = USER_TIMER_NONE_LEFT;
        user_timer_unlock();
    }
}
