/*
 * Serves prepared bytes over real sockets from the test's own thread. A test first stores an
 * answer for a path, then hands the `Url` of that path to its client. `serve` collects what a
 * socket delivers until the request header ends, counts the request and writes the stored bytes
 * back; a path with no stored answer gets a 404. Everything runs on signals, so the thread's event
 * loop must turn while the client waits.
 */
#pragma once

// A small HTTP server on 127.0.0.1 for the update check: each path answers with a canned
// response, or never answers at all.

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

class TLocalHttp : public QTcpServer {
public:
    TLocalHttp()
    {
        // No port is given, so the system picks a free one and `Url` reads it back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
        });
    }

    QByteArray Url(const QByteArray& path) const { return "http://127.0.0.1:" + QByteArray::number(serverPort()) + path; }
    // A 200 answer with `body`.
    void Page(const QByteArray& path, const QByteArray& body, const QByteArray& type = "text/plain")
    {
        m_answers[path] = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    // A body sent without a length, so only counting what arrives can stop it.
    void Stream(const QByteArray& path, const QByteArray& body)
    {
        m_answers[path] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body;
    }
    void Redirect(const QByteArray& path, const QByteArray& to)
    {
        m_answers[path] = "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
    }
    void Status(const QByteArray& path, const QByteArray& status)
    {
        m_answers[path] = "HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    // Accepts the request and says nothing.
    void Stall(const QByteArray& path) { m_answers[path] = QByteArray(); }
    int Requests = 0;

private:
    void serve(QTcpSocket* s)
    {
        // A request may arrive in pieces, so each socket keeps its own buffer until the blank line
        // that ends the header.
        QByteArray& got = m_requests[s];
        got += s->readAll();
        if (!got.contains("\r\n\r\n"))
            return;
        ++Requests;
        const QByteArray path = got.split(' ').value(1);
        // A redirect leaves the connection open, and the next request on it must start with an
        // empty buffer.
        got.clear();
        const auto answer = m_answers.constFind(path);
        if (answer == m_answers.constEnd()) {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
        } else if (!answer->isEmpty()) {
            s->write(*answer);
            if (answer->contains("Connection: close"))
                s->disconnectFromHost();
        }
    }

    QHash<QByteArray, QByteArray> m_answers;
    QHash<QTcpSocket*, QByteArray> m_requests;
};
