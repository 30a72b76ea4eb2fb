#include "entity/Login.h"

Login::Login()
{
    GBEvent::instance()->regist(GBEVENT_LOGIN_MSG, this, &Login::onSocketLogin);
}

Login::~Login()
{
    GBEvent::instance()->unregist(GBEVENT_LOGIN_MSG, this, &Login::onSocketLogin);
}

void Login::onSocketLogin(const GBEventArg&)
{
    // The account replies are read by the login-reply handling, which is not part of this
    // entity yet; until it is, a login-server message changes nothing.
}
