// The listener of the video window's events, called on the main thread in the order the
// events happened. The table view's base class implements it.
#pragma once

class VideoEventSink {
public:
    virtual ~VideoEventSink() = default;

    // The video connection was made (ok non-zero) or failed.
    virtual void OnVideoConnect(int ok) = 0;
    // The video connection closed.
    virtual void OnVideoLinkClose() = 0;
    // The login finished; error 0 means success and userId is the own video user id.
    virtual void OnVideoLogin(int userId, int error) = 0;
    // A user's camera state: 0 no camera, 1 closed, 2 open.
    virtual void OnVideoUserState(int userId, int cameraState) = 0;
    // A user's video entry was made; error 0 on success.
    virtual void OnVideoUserEnter(int userId, int error) = 0;
    // A user left the video room; error 0 on success.
    virtual void OnVideoUserLeave(int userId, int error) = 0;
    // The first frame of that user has been decoded; the user's picture exists from now on.
    virtual void OnVideoFirstFrame(int userId, int reserved) = 0;
};
