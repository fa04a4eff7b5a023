# Run by cpack on its staged files before it makes the Debian package:
# Debian keeps a game's program in /usr/games.
set(usr ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr)
file(MAKE_DIRECTORY ${usr}/games)
file(RENAME ${usr}/bin/tumblox ${usr}/games/tumblox)
file(REMOVE_RECURSE ${usr}/bin)
