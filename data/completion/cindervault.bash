# bash completion for cindervault

_cindervault() {
    local cur prev words cword
    _init_completion || return

    local commands="menus search run toggle doctor"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            menus | search | run | toggle | doctor)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $prev in
        --app)
            # Names of running programs; the program also matches identifiers and window classes.
            COMPREPLY=($(compgen -W "$(ps -e -o comm= 2>/dev/null | sort -u)" -- "$cur"))
            return
            ;;
        --pid)
            COMPREPLY=($(compgen -W "$(ps -e -o pid= 2>/dev/null)" -- "$cur"))
            return
            ;;
        --limit)
            return
            ;;
    esac

    local options
    case $command in
        "") options="--help --version" ;;
        menus) options="--app --pid --json --help" ;;
        search) options="--app --pid --limit --json --help" ;;
        run) options="--app --pid --help" ;;
        toggle | doctor) options="--help" ;;
    esac

    if [[ -z $command && $cur != -* ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    else
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
}

complete -F _cindervault cindervault
