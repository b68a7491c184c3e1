#pragma once
// The Banese manager of the tests: on every pass of the client's waits (and every pause of the
// clock) it looks for the question file, takes it, and after its scripted number of passes writes
// the acknowledgement and then the answer, each atomically (a temporary file renamed). The answer's
// first line holds the scripted status at characters 19-20 and the text from character 25.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>

namespace tef_teste {

class GerenciadorBaneseFalso {
public:
    struct Resposta {
        QString status = QStringLiteral("00");
        QString texto;
        int atrasoSts = 0;   // passes before the acknowledgement
        int atrasoResp = 1;  // passes after it before the answer
        bool responder = true;
        QByteArray bruta;  // when set, the whole answer as written
    };

    static Resposta respondendo(const QString& status, const QString& texto)
    {
        Resposta r;
        r.status = status;
        r.texto = texto;
        return r;
    }

    explicit GerenciadorBaneseFalso(const QString& pastaBcard) : m_pasta(pastaBcard)
    {
        QDir().mkpath(m_pasta + QStringLiteral("/req"));
        QDir().mkpath(m_pasta + QStringLiteral("/resp"));
    }

    // The first line of an answer: 18 characters, the status, 4 characters, the text.
    static QByteArray primeiraLinha(const QString& status, const QString& texto)
    {
        return "BANESE001234567890" + status.toLatin1() + "0000" + texto.toLatin1();
    }

    void passar()
    {
        const QString pergunta = m_pasta + QStringLiteral("/req/pergunta.txt");
        if (QFile::exists(pergunta)) {
            QFile f(pergunta);
            if (f.open(QIODevice::ReadOnly))
                requisicoes.append(f.readAll());
            f.close();
            QFile::remove(pergunta);
            // A confirmation gets no answer.
            if (!requisicoes.last().startsWith("CF")) {
                m_emCurso = true;
                m_passes = 0;
                m_atual = roteiro.isEmpty() ? Resposta() : roteiro.takeFirst();
            }
            return;
        }
        if (!m_emCurso)
            return;
        ++m_passes;
        if (m_passes == m_atual.atrasoSts + 1)
            gravar(QStringLiteral("/resp/status.txt"), "00\r\n");
        if (m_passes == m_atual.atrasoSts + 1 + m_atual.atrasoResp) {
            if (m_atual.responder)
                gravar(QStringLiteral("/resp/resposta.txt"),
                       m_atual.bruta.isEmpty() ? primeiraLinha(m_atual.status, m_atual.texto) + "\r\nFIM\r\n"
                                               : m_atual.bruta);
            m_emCurso = false;
        }
    }

    QList<Resposta> roteiro;
    QList<QByteArray> requisicoes;

private:
    void gravar(const QString& nome, const QByteArray& bytes)
    {
        const QString destino = m_pasta + nome;
        QFile f(destino + QStringLiteral(".novo"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        f.close();
        std::rename(QFile::encodeName(destino + QStringLiteral(".novo")).constData(),
                    QFile::encodeName(destino).constData());
    }

    QString m_pasta;
    bool m_emCurso = false;
    int m_passes = 0;
    Resposta m_atual;
};

}  // namespace tef_teste
