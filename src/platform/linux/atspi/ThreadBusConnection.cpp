#include "platform/linux/atspi/ThreadBusConnection.h"

#include "platform/linux/atspi/AtspiBus.h"

#include "util/BlockingCall.h"
#include "util/Logging.h"

#include <QMutex>

#include <systemd/sd-bus.h>

#include <cstring>

namespace cv::atspi {

namespace {

struct Connection {
    sd_bus* bus = nullptr;
    ~Connection() { close(); }
    void close() { bus = sd_bus_flush_close_unref(bus); }
};

thread_local Connection threadConnection;

// The address found last, shared by every thread: asked again once a connection to it fails.
QMutex addressMutex;
QString knownAddress;

sd_bus* connectTo(const QString& address) {
    sd_bus* bus = nullptr;
    int result = sd_bus_new(&bus);
    if (result >= 0) {
        result = sd_bus_set_address(bus, address.toUtf8().constData());
    }
    if (result >= 0) {
        result = sd_bus_set_bus_client(bus, 1);
    }
    if (result >= 0) {
        result = sd_bus_start(bus);
    }
    if (result < 0) {
        qCWarning(lcAccessibility, "cannot connect to the accessibility bus at %s: %s",
                  qUtf8Printable(address), std::strerror(-result));
        return sd_bus_unref(bus);
    }
    return bus;
}

}  // namespace

sd_bus* ThreadBusConnection::current() {
    if (threadConnection.bus && sd_bus_is_open(threadConnection.bus) > 0) {
        return threadConnection.bus;
    }
    threadConnection.close();
    if (BlockingCall::onMainThread()) {
        return nullptr;  // its pipelines fall back to QtDBus, whose wait the gate refuses there
    }
    QString address;
    {
        QMutexLocker lock(&addressMutex);
        address = knownAddress;
    }
    if (!address.isEmpty()) {
        threadConnection.bus = connectTo(address);
    }
    if (!threadConnection.bus) {
        address = AtspiBus::address().value_or(QString());
        if (address.isEmpty()) {
            return nullptr;
        }
        threadConnection.bus = connectTo(address);
        QMutexLocker lock(&addressMutex);
        knownAddress = threadConnection.bus ? address : QString();
    }
    return threadConnection.bus;
}

}  // namespace cv::atspi
