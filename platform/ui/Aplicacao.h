#pragma once
// The application object: every event handler runs inside the error report, so a silent abort ends
// the handler quietly and any other exception is reported while the program goes on.
#include <QApplication>

class QTranslator;

namespace plat {

// Qt's own texts (file dialogs, standard buttons, edit menus) in Brazilian Portuguese, from the
// system's Qt translations; the program's own texts are Portuguese already. Null, and nothing
// changed, when the system has no such translation. The translator belongs to the application.
QTranslator* InstalarTraducoesQt();

class TAplicacao : public QApplication {
public:
    TAplicacao(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

}  // namespace plat
