/*
 * Lets one process per user hold a file lock and take requests from later starts over a local
 * socket. Claim tries the lock in the private runtime folder; the winner listens, a loser sends
 * one line and returns. In the winner, Accept moves waiting clients into clients_, Read checks
 * their line and posts WM_ACTIVATE_INSTANCE, and Forget drops a client and makes room for the
 * next. These steps run from Qt signals and timers, so the object's thread needs a running event
 * loop.
 */
#include "platform/win/SingleInstance.h"

#include "platform/win/Trace.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqor::win {

namespace {

// Applies to the connect and again to the write, so a later start waits about 4 s at most.
constexpr int kConnectMs = 2000;
constexpr int kClientMs = 2000;
constexpr int kMaxClients = 4;
constexpr qint64 kMaxRequest = 64;
const QByteArray kActivate = QByteArrayLiteral("activate\n");

bool IsPrivateFolder(const QString& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link to a folder fails here. Mode 0700 passes;
    // 0750 leaves 050 under the mask and fails.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

bool PeerIsThisUser(qintptr descriptor) {
    // The kernel supplies the peer's user id, so it does not rest on anything the peer sends.
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
}

QString SocketPath(const QString& runtime) {
    return runtime + QStringLiteral("velqor-studio.socket");
}

} // namespace

QString GetRuntimeDirectory() {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && IsPrivateFolder(xdg)) {
        return QDir::cleanPath(xdg) + u'/';
    }
    // The result of mkdir is not looked at, as the folder may exist from an earlier start; the
    // check after it decides.
    const QString fallback = QDir::tempPath() + QStringLiteral("/velqor-studio-%1").arg(::getuid());
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    return IsPrivateFolder(fallback) ? fallback + u'/' : QString();
}

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so that closing the server cannot remove the socket of an
    // instance that has just taken the lock.
    server_.reset();
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

SingleInstance::Start SingleInstance::Claim() {
    const QString runtime = GetRuntimeDirectory();
    if (runtime.isEmpty()) {
        qCWarning(lcPlatform) << "no private runtime folder for the instance lock";
        return Start::Failed;
    }
    const QByteArray lockPath = QFile::encodeName(runtime + QStringLiteral("velqor-studio.lock"));
    // O_CLOEXEC matters for the lock: a child program that inherited the descriptor would hold it
    // after this process ends.
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0) {
        qCWarning(lcPlatform) << "cannot open the instance lock" << lockPath;
        return Start::Failed;
    }
    // The kernel drops the lock with its process, so a crash leaves nothing that blocks.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        QLocalSocket socket;
        socket.connectToServer(SocketPath(runtime));
        if (socket.waitForConnected(kConnectMs) && PeerIsThisUser(socket.socketDescriptor())) {
            socket.write(kActivate);
            socket.waitForBytesWritten(kConnectMs);
            socket.disconnectFromServer();
        }
        // Returned even when the request could not be delivered; the lock alone tells that another
        // instance runs.
        return Start::AlreadyRunning;
    }

    const QString socketPath = SocketPath(runtime);
    // Reached with the lock held, so the path cannot belong to a running instance.
    QLocalServer::removeServer(socketPath); // left by a crashed instance
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Clients beyond these wait in the kernel's queue and cost no descriptor here.
    server_->setMaxPendingConnections(kMaxClients);
    QObject::connect(server_.get(), &QLocalServer::newConnection, this, [this] { Accept(); });
    // A failed listen is not a failed claim: the lock still keeps the instance single, but later
    // starts cannot ask it to activate.
    if (!server_->listen(socketPath)) {
        qCWarning(lcPlatform) << "cannot listen on" << socketPath << server_->errorString();
    }
    return Start::First;
}

void SingleInstance::Accept() {
    while (clients_.size() < kMaxClients) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (!socket) {
            return;
        }
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Inserted before the signals are connected and Read is called, because Forget ignores
        // sockets that are not in the set.
        clients_.insert(socket);
        QObject::connect(socket, &QLocalSocket::disconnected, this,
                         [this, socket] { Forget(socket); });
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        // With the socket as context, the timer lapses when the socket is deleted first.
        QTimer::singleShot(kClientMs, socket, [this, socket] {
            socket->abort();
            Forget(socket);
        });
        // The request may have arrived before readyRead was connected.
        Read(socket);
    }
}

// The disconnected signal, the timer and Read can each lead here for one socket; the first call
// does the work. deleteLater is needed because the socket may be in the middle of emitting a
// signal.
void SingleInstance::Forget(QLocalSocket* socket) {
    if (!clients_.remove(socket)) {
        return;
    }
    socket->disconnect(this);
    socket->deleteLater();
    // The next one waiting, if any, once this client's signals are done.
    QMetaObject::invokeMethod(
        this, [this] { Accept(); }, Qt::QueuedConnection);
}

void SingleInstance::Read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // An incomplete line is left for the next readyRead, unless more than 64 bytes have come
        // without a line end.
        if (socket->bytesAvailable() > kMaxRequest) {
            socket->abort();
            Forget(socket);
        }
        return;
    }
    if (socket->readLine(kMaxRequest) == kActivate) {
        PostMessage(activationWindow_, WM_ACTIVATE_INSTANCE, 0, 0);
    }
    socket->disconnectFromServer();
}

} // namespace velqor::win
