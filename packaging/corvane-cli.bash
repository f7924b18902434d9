# bash completion for corvane-cli. The options are read from the program's
# own help for the command at hand, so they follow the program.
_corvane_cli() {
    local cur prev words cword
    _init_completion || return

    local command="" i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            break
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
        else
            COMPREPLY=($(compgen -W 'fix repair hack rules' -- "$cur"))
        fi
        return
    fi

    case $prev in
        --workdir)
            _filedir -d
            return
            ;;
        -o | --output | --override)
            _filedir
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        local options
        options=$("${words[0]}" "$command" --help 2>/dev/null | grep -oE -- '(^|[[ ,|])--?[a-z][a-z0-9-]*' |
            grep -oE -- '--?[a-z][a-z0-9-]*' | sort -u)
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _filedir
}
complete -F _corvane_cli corvane-cli
