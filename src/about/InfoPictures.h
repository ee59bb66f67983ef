// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The five button pictures: 0 mail, 1 home page, 2 OK, 3 update, 4 donation.
enum class InfoPicture { Mail = 0, Homepage = 1, Ok = 2, Update = 3, Donate = 4 };
QIcon InfoPictureIcon(InfoPicture picture);
