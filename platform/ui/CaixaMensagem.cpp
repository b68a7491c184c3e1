/*
 * Shows a message as a QMessageBox and turns the button pressed into a Resposta, with one path for
 * questions and one for plain notices.
 */
#include "CaixaMensagem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace plat {

namespace {
QMessageBox::Icon paraQt(Icone i)
{
    switch (i) {
    case Icone::Informacao: return QMessageBox::Information;
    case Icone::Aviso: return QMessageBox::Warning;
    case Icone::Erro: return QMessageBox::Critical;
    case Icone::Pergunta: return QMessageBox::Question;
    case Icone::Nenhum: break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

Resposta TCaixaMensagem::responder(const Mensagem& m)
{
    // The texts may carry CRLF line breaks, and the box gets plain line feeds.
    QMessageBox box(paraQt(m.icone), m.legenda, QString(m.texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::NoButton, QApplication::activeWindow());
    if (m.pergunta) {
        box.setStandardButtons(m.cancelar ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                          : QMessageBox::Yes | QMessageBox::No);
        // The buttons exist only after setStandardButtons, so the Portuguese captions must come
        // after it.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Sim"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Não"));
        if (m.cancelar)
            box.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
        // Yes is the default unless the message asks for No; a padrao of Cancelar also ends up on
        // Yes.
        box.setDefaultButton(m.padrao == Resposta::Nao ? QMessageBox::No : QMessageBox::Yes);
        const int r = box.exec();
        if (r == QMessageBox::Yes)
            return Resposta::Sim;
        // Closing the box is no answer: Cancel where there is one.
        return r == QMessageBox::No || !m.cancelar ? Resposta::Nao : Resposta::Cancelar;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Resposta::Ok;
}

}  // namespace plat
