// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/InstanceChannel.h"

namespace platform {

// The running copy's side of the channel: takes the connections of the listening socket
// and answers each whole record with the handler, in the Qt event loop of the thread that
// made it. Lives in the application object, so that the notifiers die with the event loop.
class ChannelServer : public QObject {
  public:
    ChannelServer(int listenFd, HandOverHandler handler);
    ~ChannelServer() override;

  private:
    struct Connection;

    void AcceptAll(int listenFd);
    void DropLongestWaiting();
    void Open(int fd);
    void Read(int fd);
    void Answer(Connection& connection, const HandOverRecord& record);

    HandOverHandler handler_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    std::uint64_t arrivals_ = 0;
};

}  // namespace platform
