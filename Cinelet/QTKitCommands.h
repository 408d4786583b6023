#pragma once
// The message numbers of the host class QTKitCommands, shared by the video view and the
// audio player: bridge messages and queries alike; and the one method both host classes
// are called back on.
#include "MethodTable.h"

inline constexpr JavaMethod kReceiveCallbackMessage{"receiveCallbackMessage",
                                                    "(ILjava/lang/String;)V"};

enum QTKitCommand : int {
    MSG_LOAD_FILE = 0,
    MSG_LOAD_URL = 1,
    MSG_LOAD_DATA = 2,
    MSG_PLAY = 3,
    MSG_PAUSE = 4,
    MSG_CLOSE = 5,
    MSG_GET_DURATION = 6,
    MSG_GET_POSITION = 7,
    MSG_SET_POSITION = 8,
    MSG_GET_VOLUME = 9,
    MSG_SET_VOLUME = 10,
    MSG_GET_STATE = 11,
    MSG_SET_FULL_SCREEN = 12,
    MSG_SET_PRESERVE_ASPECT_RATIO = 13,
    MSG_SET_CONTROLLER_VISIBLE = 14,
    MSG_SET_CONTEXT_MENU = 15,
    MSG_LAST = MSG_SET_CONTEXT_MENU,
};
